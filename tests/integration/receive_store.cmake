# caldera-cli receive and store: against the in-process virtual instrument, and against
# caldera-sim on a JACK server when one runs.
if(TARGET caldera-cli)
    add_test(NAME cli.receive_store
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/integration/receive_store_cli.sh
                     $<TARGET_FILE:caldera-cli> ${CMAKE_CURRENT_BINARY_DIR}/cli_receive_store)
    if(TARGET caldera-sim)
        add_test(NAME cli.receive_jack
                 COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/integration/receive_jack.sh
                         $<TARGET_FILE:caldera-cli> $<TARGET_FILE:caldera-sim>
                         ${CMAKE_CURRENT_BINARY_DIR}/cli_receive_jack)
        set_tests_properties(cli.receive_jack PROPERTIES SKIP_RETURN_CODE 77)
    endif()
endif()
