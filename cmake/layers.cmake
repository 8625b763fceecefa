# The layering is checked by the build: a probe source compiled as a part of a layer (with
# that layer's include folders, as its own sources are) must not find a header of the
# layer above it, and must find its own and the one below. Each probe is a target left
# out of the default build; its test builds it and reads the compiler's verdict.
if(CORVALIN_PROGRAM_ONLY)
  return()  # test pieces only
endif()

# A header of each layer, lowest first, in the order of CORVALIN_LAYERS.
set(CORVALIN_LAYER_HEADERS platform/vpc.h console/video.h contacts/records.h screens/library.h
  editor/textedit.h forms/formmodel.h exchange/csv.h app/state.h)

function(corvalin_layer_probe name layer)
  set(source ${CMAKE_BINARY_DIR}/layer_probes/${name}.cpp)
  set(text "")
  foreach(header ${ARGN})
    string(APPEND text "#include \"${header}\"\n")
  endforeach()
  file(WRITE ${source} "${text}")
  add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(layer_probe_${name} PRIVATE corvalin_${layer})
  add_test(NAME layers.${name}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_${name})
  # One build at a time in the build folder.
  set_tests_properties(layers.${name} PROPERTIES RESOURCE_LOCK build_folder)
endfunction()

list(LENGTH CORVALIN_LAYERS count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET CORVALIN_LAYERS ${i} layer)
  list(GET CORVALIN_LAYER_HEADERS ${i} own)
  if(i GREATER 0)
    math(EXPR j "${i} - 1")
    list(GET CORVALIN_LAYER_HEADERS ${j} lower)
    corvalin_layer_probe(${layer}_sees_itself_and_below ${layer} ${own} ${lower})
  endif()
  if(i LESS last)
    math(EXPR j "${i} + 1")
    list(GET CORVALIN_LAYERS ${j} upper)
    list(GET CORVALIN_LAYER_HEADERS ${j} higher)
    corvalin_layer_probe(${layer}_cannot_include_${upper} ${layer} ${own} ${higher})
    # gcc and clang word "not found" each their own way.
    string(REPLACE "." "\\." pattern ${higher})
    set_tests_properties(layers.${layer}_cannot_include_${upper} PROPERTIES
      PASS_REGULAR_EXPRESSION "${pattern}'?(: No such file or directory| file not found)")
  endif()
endforeach()

# An include that climbs out of its folder would pass by the include views above.
add_test(NAME layers.no_include_climbs_out_of_its_folder
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/no_relative_includes.cmake)
