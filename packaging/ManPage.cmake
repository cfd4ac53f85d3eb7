# Writes a man page from a program's own --help and --version, so that the page never drifts
# from the program. With COMMANDS=ON the page also holds "PROGRAM COMMAND --help" of every
# command that "PROGRAM --help" lists under "commands:".
#   cmake -DPROGRAM=path -DNAME=caldera-cli -DSUMMARY="..." -DOUT=file.1 [-DCOMMANDS=ON]
#         -P ManPage.cmake

function(run_help out_var)
    execute_process(COMMAND ${PROGRAM} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE code)
    if(NOT code EQUAL 0 OR text STREQUAL "")
        message(FATAL_ERROR "${NAME} ${ARGN}: exit code ${code}, no text to make its man page from")
    endif()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Text shown as it stands (no filling), with what roff would take as its own escaped.
function(verbatim out_var text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out_var} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

run_help(help --help)
run_help(version --version)
string(STRIP "${version}" version)

string(TOUPPER "${NAME}" title)
string(REPLACE "-" "\\-" name_roff "${NAME}")
verbatim(help_roff "${help}")
string(CONCAT page ".TH ${title} 1 \"\" \"${version}\" \"User Commands\"\n"
                   ".SH NAME\n${name_roff} \\- ${SUMMARY}\n"
                   ".SH DESCRIPTION\n${help_roff}")

if(COMMANDS)
    # "commands:" and one line per command: two blanks, the name, the summary.
    string(REGEX REPLACE ".*\ncommands:" "" listing "${help}")
    string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" names "${listing}")
    if(NOT names)
        message(FATAL_ERROR "${NAME} --help lists no commands")
    endif()
    string(APPEND page ".SH COMMANDS\n")
    foreach(entry ${names})
        string(STRIP "${entry}" command)
        run_help(command_help ${command} --help)
        verbatim(command_roff "${command_help}")
        string(REPLACE "-" "\\-" command_name "${command}")
        string(APPEND page ".SS ${command_name}\n${command_roff}")
    endforeach()
endif()

string(APPEND page ".SH SEE ALSO\n")
set(others caldera caldera-cli caldera-sim)
list(REMOVE_ITEM others ${NAME})
set(see "")
foreach(other ${others})
    string(REPLACE "-" "\\-" other "${other}")
    list(APPEND see "\\fB${other}\\fR(1)")
endforeach()
list(JOIN see ", " see)
string(APPEND page "${see}\n.PP\nThe manual is share/caldera/manual.pdf under the installation prefix (usually /usr);\nthe editor opens it from Help > Manual.\n")
file(WRITE "${OUT}" "${page}")
