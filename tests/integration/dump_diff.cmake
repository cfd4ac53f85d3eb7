# caldera-cli dump / diff: the neutral performance and a copy with one changed parameter. The
# commands read the program's resources, so without the platform layer they only say so.
if(TARGET caldera-cli AND TARGET caldera_platform)
    add_test(NAME cli.dump_diff
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/integration/dump_diff.sh
                     $<TARGET_FILE:caldera-cli> ${CMAKE_CURRENT_BINARY_DIR}/cli_dump_diff)
elseif(TARGET caldera-cli)
    add_test(NAME cli.dump_unavailable COMMAND $<TARGET_FILE:caldera-cli> dump x.syx)
    set_tests_properties(cli.dump_unavailable PROPERTIES PASS_REGULAR_EXPRESSION "dump: unavailable")
endif()
