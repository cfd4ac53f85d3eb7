# The PDF manual against its Markdown: the title page, then every "## " section (outside code
# blocks) on pages of its own, so the PDF has at least one page more than there are sections, and
# not more than three per section (a section that breaks into many pages lost its layout).
#   cmake -DMARKDOWN=manual.md -DPDF=manual.pdf -P ManualPages.cmake

file(STRINGS "${MARKDOWN}" lines)
set(sections 0)
set(in_code FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^```")
        if(in_code)
            set(in_code FALSE)
        else()
            set(in_code TRUE)
        endif()
    elseif(NOT in_code AND line MATCHES "^## ")
        math(EXPR sections "${sections} + 1")
    endif()
endforeach()

if(NOT EXISTS "${PDF}")
    message(FATAL_ERROR "${PDF} was not built")
endif()
file(STRINGS "${PDF}" page_objects REGEX "^/Type /Page$")
list(LENGTH page_objects pages)

math(EXPR least "${sections} + 1")
math(EXPR most "3 * ${sections} + 1")
message(STATUS "${sections} sections, ${pages} pages")
if(sections LESS 5)
    message(FATAL_ERROR "the manual has only ${sections} main sections")
endif()
if(pages LESS least OR pages GREATER most)
    message(FATAL_ERROR "${pages} pages for ${sections} sections: expected ${least} to ${most}")
endif()
