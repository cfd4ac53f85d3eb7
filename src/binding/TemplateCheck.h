#pragma once

#include "templates/IResources.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CIniFile;

/// One fault of a template text: the 1-based line it is on and what is wrong.
struct TemplateProblem
{
    int line = 0;
    std::string message;
    bool operator==(const TemplateProblem &) const = default;
};

/// Checks a template text before the editor uses it, as strictly as the reader is forgiving:
/// every tag closed by ">", attributes written name="value", end tags matching the open
/// element, every element closed, comments closed; every element from the panel vocabulary
/// (a vocabulary name followed by digits, such as "button1", is an inactive element and
/// allowed); and, when lists is given, every "items" that names a list (no "|") names one of
/// lists. Returns the problems in text order (none: the text is fine).
std::vector<TemplateProblem> CheckTemplate(std::string_view text, const CIniFile *lists);

/// The program's resources, where a template file in a folder of the user's replaces the
/// built-in template of the same name ("editor.xml" for "XML" 181, "effects.xml" for "XML"
/// 174). A user file that cannot be read or has problems (CheckTemplate against the built-in
/// value lists) is reported, one line "FILE:LINE: message" per problem, and the built-in
/// template is used instead. Everything else comes from the built-in resources unchanged.
class CUserTemplateResources final : public IResources
{
  public:
    /// builtIn must outlive this. folder "" reads no user files.
    CUserTemplateResources(const IResources &builtIn, std::string folder);

    std::optional<std::string> GetText(const std::string &type, int number) const override;

    /// The file name a built-in template goes by, "" for other resources.
    static std::string TemplateFileName(int number);
    /// The resource number of a template file name, or nothing.
    static std::optional<int> TemplateNumber(const std::string &fileName);
    /// The path of the user file that would replace template number ("" without a folder).
    std::string UserPath(int number) const;

    /// Whether the user's file replaced template number (it is read and checked once).
    bool IsReplaced(int number) const;
    /// The problems found in the user files read so far, one "FILE:LINE: message" each.
    const std::vector<std::string> &Reports() const { return m_reports; }

  private:
    struct Choice
    {
        std::optional<std::string> userText; ///< the user's text when it replaces the built-in
    };
    const Choice &Choose(int number) const;

    const IResources &m_builtIn; // not owned
    std::string m_folder;
    mutable std::map<int, Choice> m_choices;
    mutable std::vector<std::string> m_reports;
};
