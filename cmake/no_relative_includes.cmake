# Run as a test (cmake -DSOURCE_DIR=... -P): fails when a source of src/ includes a header
# by a path that climbs out of its folder ("../app/state.h"). Such an include is found
# beside the source, not through its layer's include view, so the layer check would not
# see it.
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h")
set(found "")
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\./")
  if(lines)
    string(APPEND found "  ${source}: ${lines}\n")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "headers included by a path out of the source's folder:\n${found}")
endif()
