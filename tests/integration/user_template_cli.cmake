# caldera-cli template-write / template-check: a built-in template written out, and a template of
# one's own checked with its problems' lines.
if(TARGET caldera-cli AND TARGET caldera_platform)
    add_test(NAME cli_template_write
             COMMAND caldera-cli template-write editor.xml -)
    set_tests_properties(cli_template_write PROPERTIES PASS_REGULAR_EXPRESSION
        "<section name=\"Perf:AEG\" title=\"Part Amp Envelope\">")
    add_test(NAME cli_template_check
             COMMAND caldera-cli template-check ${CALDERA_TEST_DATA}/faulty_template.xml)
    set_tests_properties(cli_template_check PROPERTIES PASS_REGULAR_EXPRESSION
        "faulty_template.xml:3: unknown element <knob>\n$")
    add_test(NAME cli_template_check_fails
             COMMAND caldera-cli template-check ${CALDERA_TEST_DATA}/faulty_template.xml)
    set_tests_properties(cli_template_check_fails PROPERTIES WILL_FAIL TRUE)
endif()
