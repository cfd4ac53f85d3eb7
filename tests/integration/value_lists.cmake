# Checks the value-list resource (list order, counts, entry forms) and the effect pages (pages,
# controls, the unknown-type page; lists the pages that still hold placeholders) with their check
# scripts.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
    add_test(NAME value_lists_resource
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/resources/tools/check_values.py
                     ${CMAKE_SOURCE_DIR}/resources/lists/values.ini)
    add_test(NAME effect_pages_resource
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/resources/tools/check_effects_xml.py
                     ${CMAKE_SOURCE_DIR}/resources/templates/effects.xml
                     --ini ${CMAKE_SOURCE_DIR}/resources/lists/values.ini)
endif()
