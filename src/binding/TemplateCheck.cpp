/*
 * Checks template text for problems and decides whether a user's template file takes the place of
 * the built-in one. The checker makes one forward pass over the text with a stack of open elements
 * and collects problems instead of stopping at the first. CUserTemplateResources wraps another
 * resource source: GetText for "XML" and IsReplaced both go through Choose, which reads and checks
 * the user's file on the first request for a number and remembers the outcome. A single problem
 * rejects the whole file; its problems are then reported and the built-in text is served.
 */
#include "binding/TemplateCheck.h"

#include "templates/IniFile.h"
#include "templates/TextFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <iterator>

namespace {

// The first two numbers have a user file name in TemplateFileName. The third is loaded from the
// built-in resources, to check "items" attributes against.
constexpr int kEditorTemplate = 181;
constexpr int kEffectPages = 174;
constexpr int kValueLists = 150;

// Every element the panel builder reads.
constexpr std::array<std::string_view, 21> kVocabulary = {
    "section", "tab",   "include",   "template", "col",    "column", "p",
    "br",      "sep",   "separator", "label",    "header", "button", "hyperlink",
    "edit",    "combo", "range",     "string",   "check",  "patch",  "eg"};

// The cast is needed because the cctype functions are undefined for negative char values.
bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.' ||
           c == ':';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsKnownElement(std::string_view name)
{
    // A vocabulary name followed by digits ("edit1", "button1") is kept but inactive.
    std::size_t end = name.size();
    // "edit12" is cut to "edit" before the lookup. The comparison is case-sensitive, so "Edit" is
    // unknown.
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])) != 0) {
        --end;
    }
    const std::string_view base = name.substr(0, end);
    return std::find(kVocabulary.begin(), kVocabulary.end(), base) != kVocabulary.end();
}

/// Walks a template text and collects its problems.
class CTemplateChecker
{
  public:
    // The text is held as a view and must outlive the checker. Null lists turn off the check of
    // "items" names.
    CTemplateChecker(std::string_view text, const CIniFile *lists) : m_text(text), m_lists(lists) {}

    std::vector<TemplateProblem> Run()
    {
        std::size_t at = 0;
        // ReadMarkup returns a position beyond the "<" it was given, so the loop moves forward
        // even after broken markup.
        while ((at = m_text.find('<', at)) != std::string_view::npos) {
            at = ReadMarkup(at);
        }
        // What is still open is reported from the innermost element outwards, at the line where
        // the text ends; the message names the line of the start tag.
        for (auto open = m_open.rbegin(); open != m_open.rend(); ++open) {
            Problem(LineOf(m_text.size()), "<" + open->name + "> from line " +
                                               std::to_string(open->line) + " is never closed");
        }
        return std::move(m_problems);
    }

  private:
    struct Open
    {
        std::string name;
        int line = 0;
    };

    // Counts on from where the previous call stopped, so the text is scanned for line ends once in
    // total. Positions must therefore not decrease between calls; an earlier one would get the
    // current line.
    int LineOf(std::size_t at)
    {
        for (; m_lineAt < at && m_lineAt < m_text.size(); ++m_lineAt) {
            if (m_text[m_lineAt] == '\n') {
                ++m_line;
            }
        }
        return m_line;
    }

    void Problem(int line, std::string message)
    {
        m_problems.push_back({line, std::move(message)});
    }

    // Returns where to go on after the markup that starts at at.
    std::size_t ReadMarkup(std::size_t at)
    {
        const int line = LineOf(at);
        // Comments are recognised before tags, since quotes and angle brackets inside them must
        // not count as markup.
        if (m_text.substr(at, 4) == "<!--") {
            // The search starts after the opening four characters, so "<!-->" does not close
            // itself.
            const std::size_t end = m_text.find("-->", at + 4);
            if (end == std::string_view::npos) {
                Problem(line, "comment is never closed");
                return m_text.size();
            }
            return end + 3;
        }
        // The end of the tag: the first ">" outside quotes.
        char quote = 0;
        std::size_t end = at + 1;
        for (; end < m_text.size(); ++end) {
            const char c = m_text[end];
            if (quote != 0) {
                // Inside quotes only the same quote character ends the value; the other kind is
                // ordinary text.
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>' || c == '<') {
                break;
            }
        }
        if (end >= m_text.size() || m_text[end] != '>') {
            Problem(line, "tag is not closed with \">\"");
            return end;
        }
        const std::string_view body = m_text.substr(at + 1, end - at - 1);
        if (!body.empty() && (body.front() == '?' || body.front() == '!')) {
            return end + 1; // declarations are skipped
        }
        if (!body.empty() && body.front() == '/') {
            CloseTag(body.substr(1), line);
        } else {
            StartTag(body, line);
        }
        return end + 1;
    }

    void CloseTag(std::string_view body, int line)
    {
        // Blanks before the ">" are accepted, as in "</col >"; blanks after the slash become part
        // of the name.
        while (!body.empty() && IsBlank(body.back())) {
            body.remove_suffix(1);
        }
        const std::string name(body);
        if (m_open.empty()) {
            Problem(line, "</" + name + "> closes nothing");
            return;
        }
        if (m_open.back().name == name) {
            m_open.pop_back();
            return;
        }
        // With section, col and p open, "</section>" gives this one problem and closes all three.
        // An end tag that matches nothing open leaves the stack as it is.
        Problem(line, "</" + name + "> closes <" + m_open.back().name + "> from line " +
                          std::to_string(m_open.back().line));
        // When the name is open further out, everything inside it ends here.
        const auto match = std::find_if(m_open.rbegin(), m_open.rend(),
                                        [&name](const Open &open) { return open.name == name; });
        if (match != m_open.rend()) {
            // A reverse iterator's base is one past its element, so std::prev is needed to erase
            // the matching element too.
            m_open.erase(std::prev(match.base()), m_open.end());
        }
    }

    void StartTag(std::string_view body, int line)
    {
        const bool selfClosing = !body.empty() && body.back() == '/';
        if (selfClosing) {
            body.remove_suffix(1);
        }
        std::size_t i = 0;
        if (body.empty() || !IsNameStart(body[0])) {
            Problem(line, "a tag needs a name");
            return;
        }
        while (i < body.size() && IsNameChar(body[i])) {
            ++i;
        }
        const std::string name(body.substr(0, i));
        if (!IsKnownElement(name)) {
            // An unknown element is still put on the stack, so its end tag does not cause a second
            // problem.
            Problem(line, "unknown element <" + name + ">");
        }
        ReadAttributes(body.substr(i), line, name);
        if (!selfClosing) {
            m_open.push_back({name, line});
        }
    }

    void ReadAttributes(std::string_view text, int line, const std::string &element)
    {
        std::size_t i = 0;
        // Each round reads blanks, a name, "=" and a quoted value. The first malformed attribute
        // ends the reading of this tag, so it yields one such problem at most.
        while (true) {
            const std::size_t start = i;
            while (i < text.size() && IsBlank(text[i])) {
                ++i;
            }
            if (i >= text.size()) {
                return;
            }
            // Reaching this with i still at start means no blank separates the attribute from what
            // precedes it, as in a="1"b="2".
            if (i == start || !IsNameStart(text[i])) {
                Problem(line, "<" + element + "> has a malformed attribute");
                return;
            }
            const std::size_t nameStart = i;
            while (i < text.size() && IsNameChar(text[i])) {
                ++i;
            }
            const std::string name(text.substr(nameStart, i - nameStart));
            // The length tests come before text[i + 1] is read. Blanks around "=" are refused.
            if (i >= text.size() || text[i] != '=' || i + 1 >= text.size() ||
                (text[i + 1] != '"' && text[i + 1] != '\'')) {
                Problem(line, "attribute " + name + " of <" + element +
                                  "> needs a quoted value (name=\"value\")");
                return;
            }
            const char quote = text[i + 1];
            const std::size_t valueEnd = text.find(quote, i + 2);
            if (valueEnd == std::string_view::npos) {
                Problem(line, "attribute " + name + " of <" + element + "> is not closed");
                return;
            }
            const std::string value(text.substr(i + 2, valueEnd - i - 2));
            i = valueEnd + 1;
            // A value that is empty or contains "|" is not looked up; other values must name a
            // section of the lists.
            if (name == "items" && m_lists != nullptr && !value.empty() &&
                value.find('|') == std::string::npos && m_lists->FindSection(value) == nullptr) {
                Problem(line, "unknown list \"" + value + "\"");
            }
        }
    }

    std::string_view m_text;
    const CIniFile *m_lists = nullptr; // not owned
    std::vector<Open> m_open;
    std::vector<TemplateProblem> m_problems;
    std::size_t m_lineAt = 0;
    int m_line = 1;
};

} // namespace

std::vector<TemplateProblem> CheckTemplate(std::string_view text, const CIniFile *lists)
{
    return CTemplateChecker(text, lists).Run();
}

CUserTemplateResources::CUserTemplateResources(const IResources &builtIn, std::string folder)
    : m_builtIn(builtIn), m_folder(std::move(folder))
{}

std::string CUserTemplateResources::TemplateFileName(int number)
{
    switch (number) {
    case kEditorTemplate:
        return "editor.xml";
    case kEffectPages:
        return "effects.xml";
    default:
        return "";
    }
}

std::optional<int> CUserTemplateResources::TemplateNumber(const std::string &fileName)
{
    // Goes through TemplateFileName so that the pairs of number and name are kept in one place.
    for (const int number : {kEditorTemplate, kEffectPages}) {
        if (TemplateFileName(number) == fileName) {
            return number;
        }
    }
    return std::nullopt;
}

std::string CUserTemplateResources::UserPath(int number) const
{
    const std::string name = TemplateFileName(number);
    // An empty path tells Choose that there is no user file to look for.
    if (m_folder.empty() || name.empty()) {
        return "";
    }
    return m_folder + "/" + name;
}

const CUserTemplateResources::Choice &CUserTemplateResources::Choose(int number) const
{
    if (const auto found = m_choices.find(number); found != m_choices.end()) {
        return found->second;
    }
    // The entry is made before the file is read, so a missing or rejected file is remembered too.
    // Later calls neither read the file again nor repeat its reports, and changes to it go
    // unnoticed by this object.
    Choice &choice = m_choices[number];
    const std::string path = UserPath(number);
    if (path.empty()) {
        return choice;
    }
    std::optional<std::string> text = ReadFileBytes(path);
    if (!text) {
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            m_reports.push_back(path + ":0: cannot be read");
        }
        return choice; // no user file: the built-in template
    }
    CIniFile lists;
    const bool haveLists = lists.LoadResource(m_builtIn, kValueLists);
    // Without the value lists the template is still checked, apart from the "items" names.
    const std::vector<TemplateProblem> problems =
        CheckTemplate(*text, haveLists ? &lists : nullptr);
    if (problems.empty()) {
        choice.userText = std::move(text);
        return choice;
    }
    for (const TemplateProblem &problem : problems) {
        m_reports.push_back(path + ":" + std::to_string(problem.line) + ": " + problem.message);
    }
    return choice;
}

std::optional<std::string> CUserTemplateResources::GetText(const std::string &type,
                                                           int number) const
{
    // Other resource types go straight to the built-in source, even when the number matches a user
    // template.
    if (type == "XML") {
        if (const Choice &choice = Choose(number); choice.userText) {
            return choice.userText;
        }
    }
    return m_builtIn.GetText(type, number);
}

bool CUserTemplateResources::IsReplaced(int number) const
{
    // The first call for a number may read and check the file, and so add reports.
    return Choose(number).userText.has_value();
}
