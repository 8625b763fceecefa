# Fuzz targets: one libFuzzer executable per fuzz/<name>.cpp, linked against the
# application library. Built only in a tree configured with clang and -DCORVALIN_FUZZ=ON,
# where every layer carries the fuzzer's coverage and the sanitizers (scripts/fuzz.sh).
option(CORVALIN_FUZZ "Build the fuzz targets (clang and libFuzzer)" OFF)
if(CORVALIN_FUZZ)
  add_custom_target(fuzz_targets)
  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  foreach(src ${FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src})
    target_link_libraries(fuzz_${name} PRIVATE corvalin_app)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets fuzz_${name})
  endforeach()
endif()
