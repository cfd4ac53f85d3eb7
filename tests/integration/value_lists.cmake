# Checks the value-list resource (list order, counts, entry forms) with its check script.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
    add_test(NAME value_lists_resource
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/resources/tools/check_values.py
                     ${CMAKE_SOURCE_DIR}/resources/lists/values.ini)
endif()
