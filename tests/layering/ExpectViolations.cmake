# Runs the include check on the fixture tree and passes only when it fails with exactly the
# forbidden includes the fixture holds, each named with file and line.
# usage: cmake -DCHECK=<CheckIncludes.cmake> -DFIXTURE=<fixture/src> -P ExpectViolations.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "${output}")
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with forbidden includes")
endif()

set(expected
    "midi/Bytes.h:4: #include \"device/Address.h\": midi/ may not include device/"
    "panels/Control.cpp:2: #include \"device/CMotifES.h\": panels/ sees the device"
    "panels/Control.cpp:6: #include <RtMidi.h>: RtMidi belongs to platform/"
    "templates/Lists.h:3: #include <QString>: Qt belongs to platform/"
    "layering: 4 forbidden include")
foreach(line IN LISTS expected)
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check did not report: ${line}")
    endif()
endforeach()
