# The screen sources (data/screens, data/forms) are read by one piece shared by the tools,
# linking the platform's code page 437 table and the console's image codec. The built-in
# screens: data/screens/*.txt compiled by screenc into the index header and a source of
# compressed images, both part of the console layer.
add_library(screensource STATIC ${CMAKE_SOURCE_DIR}/tools/screensource.cpp)
target_include_directories(screensource PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(screensource PUBLIC corvalin_platform corvalin_image_codec)
add_executable(screenc ${CMAKE_SOURCE_DIR}/tools/screenc.cpp)
target_link_libraries(screenc PRIVATE screensource)

# Every source is a screen: screenc writes the index (one operation per screen, the key
# bars, the count) as a header and the images behind it as a source.
file(GLOB CORVALIN_SCREEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/screens/*.txt)
set(CORVALIN_SCREEN_INDEX ${CMAKE_BINARY_DIR}/generated/console/builtin_screen_index.h)
set(CORVALIN_SCREEN_DATA ${CMAKE_BINARY_DIR}/generated/builtin_screen_data.cpp)
add_custom_command(
  OUTPUT ${CORVALIN_SCREEN_INDEX} ${CORVALIN_SCREEN_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/console
  COMMAND screenc ${CORVALIN_SCREEN_INDEX} ${CORVALIN_SCREEN_DATA} ${CORVALIN_SCREEN_SOURCES}
  DEPENDS screenc ${CORVALIN_SCREEN_SOURCES}
  COMMENT "Compiling the built-in screens"
  VERBATIM)
target_sources(corvalin_console PRIVATE ${CORVALIN_SCREEN_INDEX} ${CORVALIN_SCREEN_DATA})
target_include_directories(corvalin_console PUBLIC ${CMAKE_BINARY_DIR}/generated)

# A viewer that shows the built-in screens on the terminal one after another.
add_executable(corvalin-screens ${CMAKE_SOURCE_DIR}/tools/corvalin-screens.cpp)
target_link_libraries(corvalin-screens PRIVATE corvalin_console)
