# caldera-cli ini-values / xml-find on the small fixtures in tests/data.
if(TARGET caldera-cli)
    add_test(NAME cli_ini_values
             COMMAND caldera-cli ini-values ${CALDERA_TEST_DATA}/values.ini FX)
    set_tests_properties(cli_ini_values PROPERTIES PASS_REGULAR_EXPRESSION
        "0\t0\t0\tSeq:UpOct1\n1\t1\t8\tLarge Hall\n2\t-1\t-1\t\n")
    add_test(NAME cli_ini_values_missing_list
             COMMAND caldera-cli ini-values ${CALDERA_TEST_DATA}/values.ini NOPE)
    set_tests_properties(cli_ini_values_missing_list PROPERTIES WILL_FAIL TRUE)
    add_test(NAME cli_xml_find
             COMMAND caldera-cli xml-find ${CALDERA_TEST_DATA}/template.xml
                     template name TemplateReverb)
    set_tests_properties(cli_xml_find PROPERTIES PASS_REGULAR_EXPRESSION
        "template name=\"TemplateReverb\"\n  edit title=\"Time\"\taddress=\"3000xx\"\n")
endif()
