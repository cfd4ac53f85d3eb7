# caldera-cli init-performance: the neutral performance as .syx and hex text, and its usage errors.
if(TARGET caldera-cli)
    add_test(NAME cli.init_performance
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/integration/init_performance.sh
                     $<TARGET_FILE:caldera-cli> ${CMAKE_CURRENT_BINARY_DIR}/cli_init_performance)
    add_test(NAME cli.init_performance.hex COMMAND $<TARGET_FILE:caldera-cli> init-performance --hex)
    set_tests_properties(cli.init_performance.hex PROPERTIES PASS_REGULAR_EXPRESSION
        "^F0 43 00 7F 00 00 00 0E 4F 00 23 F7\nF0 43 00 7F 00 00 65 30 00 00 49 6E 69 74 20 50 65 72 66 20 .*\nF0 43 00 7F 00 00 08 34 44 00 03 64 40 00 00 00 7F 00 [0-9A-F][0-9A-F] F7\nF0 43 00 7F 00 00 00 0F 4F 00 22 F7\n$")
endif()
