# caldera-cli send: usage, unreadable files and ports that do not exist.
if(TARGET caldera-cli)
    add_test(NAME cli.send_errors
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/integration/send_cli.sh
                     $<TARGET_FILE:caldera-cli> ${CMAKE_CURRENT_SOURCE_DIR}/data
                     ${CMAKE_CURRENT_BINARY_DIR}/cli_send)
endif()
