# caldera-sim is driven by the platform tests (tests/platform/SimToolTest.cpp) as a second process:
# they get its path and build it first.
if(TARGET caldera-sim AND TARGET caldera_platform_tests)
    add_dependencies(caldera_platform_tests caldera-sim)
    target_compile_definitions(caldera_platform_tests PRIVATE
        CALDERA_SIM_PROGRAM="$<TARGET_FILE:caldera-sim>")
endif()
