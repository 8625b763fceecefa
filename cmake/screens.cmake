# The screen sources (data/screens, data/forms) are read by one piece shared by the tools,
# with the core's code page 437 table. The built-in screens: data/screens/*.txt compiled
# by screenc into a generated source of compressed images that becomes part of
# corvalin_core.
# The code page table and the image codec are compiled in on their own: the core cannot be
# linked before the screens it holds are compiled.
add_library(screensource STATIC ${CMAKE_SOURCE_DIR}/tools/screensource.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/cp437.cpp ${CMAKE_SOURCE_DIR}/src/console/image_codec.cpp)
target_include_directories(screensource PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools)
add_executable(screenc ${CMAKE_SOURCE_DIR}/tools/screenc.cpp)
target_link_libraries(screenc PRIVATE screensource)

set(CORVALIN_SCREEN_NAMES
  memoExitBox savePathBox badFileNameBox callKeyBar marginKeysBar marginPromptBar
  editorFrame blankScreen printerNotReadyScreen recordViewScreen mainMenuScreen
  noDirectoryScreen preparingPrintScreen printingLogScreen selectionScreen titleScreen
  deletionScreen printingScreen memoReplaceBox memoUnsavedBox)
set(CORVALIN_SCREEN_SOURCES "")
foreach(name ${CORVALIN_SCREEN_NAMES})
  list(APPEND CORVALIN_SCREEN_SOURCES ${CMAKE_SOURCE_DIR}/data/screens/${name}.txt)
endforeach()

set(CORVALIN_SCREEN_DATA ${CMAKE_BINARY_DIR}/generated/builtin_screen_data.cpp)
add_custom_command(
  OUTPUT ${CORVALIN_SCREEN_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND screenc ${CORVALIN_SCREEN_DATA} ${CORVALIN_SCREEN_SOURCES}
  DEPENDS screenc ${CORVALIN_SCREEN_SOURCES}
  COMMENT "Compiling the built-in screens"
  VERBATIM)
target_sources(corvalin_core PRIVATE ${CORVALIN_SCREEN_DATA})

# A viewer that shows the built-in screens on the terminal one after another.
add_executable(corvalin-screens ${CMAKE_SOURCE_DIR}/tools/corvalin-screens.cpp)
target_link_libraries(corvalin-screens PRIVATE corvalin_core)
