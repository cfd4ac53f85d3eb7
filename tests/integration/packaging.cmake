# The installed program: every program reports the project's version; `cmake --install` puts the
# programs, the manual, the desktop entry, the icons, the AppStream file and the man pages where
# the desktop looks for them, and nothing else; the desktop and AppStream files validate; the
# manual starts every main section on a page of its own.
if(TARGET caldera_docs)
    foreach(program caldera caldera-cli caldera-sim)
        add_test(NAME version.${program} COMMAND $<TARGET_FILE:${program}> --version)
        string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
        set_tests_properties(version.${program} PROPERTIES
            PASS_REGULAR_EXPRESSION "^${program} ${version_pattern}\n$")
    endforeach()

    add_test(NAME install.layout
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/integration/install_layout.sh
                     ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install_layout
                     ${CALDERA_APP_ID} ${PROJECT_VERSION})

    # The validators come with scripts/test; without them the tests are skipped, not passed.
    add_test(NAME install.desktop_file_validates
             COMMAND sh -c "command -v desktop-file-validate >/dev/null || exit 77
                            desktop-file-validate \"$0\"" ${CALDERA_DESKTOP_FILE})
    add_test(NAME install.metainfo_validates
             COMMAND sh -c "command -v appstreamcli >/dev/null || exit 77
                            appstreamcli validate --no-net \"$0\"" ${CALDERA_METAINFO})
    set_tests_properties(install.desktop_file_validates install.metainfo_validates
                         PROPERTIES SKIP_RETURN_CODE 77)

    add_test(NAME manual.page_per_section
             COMMAND ${CMAKE_COMMAND} -DMARKDOWN=${CMAKE_SOURCE_DIR}/docs/manual.md
                     -DPDF=${CALDERA_MANUAL}
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/ManualPages.cmake)
endif()
