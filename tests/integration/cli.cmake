# caldera-cli on a small fixture: a bulk header, a bulk block, a parameter change, a request, a block
# with a wrong byte count and checksum, and two bytes after the last F7.
if(TARGET caldera-cli)
    set(CLI_FIXTURE ${CMAKE_CURRENT_SOURCE_DIR}/data/cli_stream.syx)

    add_test(NAME cli.info COMMAND $<TARGET_FILE:caldera-cli> info ${CLI_FIXTURE})
    set_tests_properties(cli.info PROPERTIES PASS_REGULAR_EXPRESSION
        "1 +12 +15 +bulk +300000 +3 +ok +ok\n2 +27 +10 +parameter +300052 +1 +- +-\n3 +37 +9 +other +- +0 +- +-\n4 +46 +15 +bulk +310000 +3 +bad +bad\ntrailing bytes: 2")

    add_test(NAME cli.info.json COMMAND $<TARGET_FILE:caldera-cli> info ${CLI_FIXTURE} --json)
    set_tests_properties(cli.info.json PROPERTIES PASS_REGULAR_EXPRESSION
        "^\\{\"messages\":\\[\\{\"index\":0,\"offset\":0,\"length\":12,\"kind\":\"bulk\",\"address\":\"0E4F00\",\"data_length\":0,\"byte_count\":\"ok\",\"checksum\":\"ok\"\\}.*\\{\"index\":3,\"offset\":37,\"length\":9,\"kind\":\"other\",\"address\":null,\"data_length\":0,\"byte_count\":\"none\",\"checksum\":\"none\"\\}.*\"byte_count\":\"bad\",\"checksum\":\"bad\"\\}\\],\"trailing_bytes\":2\\}\n$")

    add_test(NAME cli.hex COMMAND $<TARGET_FILE:caldera-cli> hex ${CLI_FIXTURE})
    set_tests_properties(cli.hex PROPERTIES PASS_REGULAR_EXPRESSION
        "^F0 43 00 7F 00 00 00 0E 4F 00 23 F7\nF0 43 00 7F 00 00 03 30 00 00 01 02 03 47 F7\nF0 43 10 7F 00 30 00 52 7F F7\nF0 43 30 7F 00 30 00 52 F7\nF0 43 00 7F 00 00 05 31 00 00 01 02 03 00 F7\n$")

    add_test(NAME cli.build.bulk COMMAND $<TARGET_FILE:caldera-cli> build "N 0n M #2 %B3 %s X5"
             0x0E4F00 "01 02 03")
    set_tests_properties(cli.build.bulk PROPERTIES PASS_REGULAR_EXPRESSION
        "^F0 43 00 7F 00 00 03 0E 4F 00 01 02 03 1A F7\n$")

    add_test(NAME cli.build.device COMMAND $<TARGET_FILE:caldera-cli> build "N 1n M %B3 %s"
             3145810 "7F " --device 10)
    set_tests_properties(cli.build.device PROPERTIES PASS_REGULAR_EXPRESSION
        "^F0 43 1A 7F 00 30 00 52 7F F7\n$")

    # Exit codes, error lines and the unhex round trip.
    add_test(NAME cli.files_and_usage
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/integration/cli_files.sh
                     $<TARGET_FILE:caldera-cli> ${CMAKE_CURRENT_SOURCE_DIR}/data
                     ${CMAKE_CURRENT_BINARY_DIR}/cli_files)
endif()
