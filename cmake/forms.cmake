# The two forms: data/forms/NAME.screen and NAME.fields compiled by formc into the screen
# libraries and form files beside the program (file names in their exact letter case),
# plus the key places the application's clicks use. Every file is then read back through
# the program's own loaders before the build counts as done.
add_executable(formc ${CMAKE_SOURCE_DIR}/tools/formc.cpp)
# formc reads the field-type table of the forms layer (a header of its own).
target_link_libraries(formc PRIVATE screensource corvalin_forms)

set(CORVALIN_FORMS corv configur)
set(CORVALIN_FORM_SOURCES "")
set(CORVALIN_FORM_FILES "")
set(CORVALIN_FORM_BASES "")
foreach(form ${CORVALIN_FORMS})
  list(APPEND CORVALIN_FORM_SOURCES ${CMAKE_SOURCE_DIR}/data/forms/${form}.screen
       ${CMAKE_SOURCE_DIR}/data/forms/${form}.fields)
  list(APPEND CORVALIN_FORM_FILES ${CMAKE_BINARY_DIR}/${form}.KSL ${CMAKE_BINARY_DIR}/${form}.Frm)
  list(APPEND CORVALIN_FORM_BASES ${CMAKE_SOURCE_DIR}/data/forms/${form})
endforeach()

set(CORVALIN_FORM_KEYS ${CMAKE_BINARY_DIR}/generated/form_keys.cpp)
add_custom_command(
  OUTPUT ${CORVALIN_FORM_KEYS} ${CORVALIN_FORM_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND formc ${CORVALIN_FORM_KEYS} ${CMAKE_BINARY_DIR} ${CORVALIN_FORM_BASES}
  DEPENDS formc ${CORVALIN_FORM_SOURCES}
  COMMENT "Compiling the forms"
  VERBATIM)
target_sources(corvalin_app PRIVATE ${CORVALIN_FORM_KEYS})

add_executable(formcheck ${CMAKE_SOURCE_DIR}/tools/formcheck.cpp)
target_link_libraries(formcheck PRIVATE corvalin_forms)
set(CORVALIN_FORMS_CHECKED ${CMAKE_BINARY_DIR}/generated/forms.checked)
add_custom_command(
  OUTPUT ${CORVALIN_FORMS_CHECKED}
  COMMAND formcheck ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CORVALIN_FORMS_CHECKED}
  DEPENDS formcheck ${CORVALIN_FORM_FILES}
  COMMENT "Reading the forms back through the loaders"
  VERBATIM)
add_custom_target(forms_checked ALL DEPENDS ${CORVALIN_FORMS_CHECKED})
add_dependencies(corvalin forms_checked)
