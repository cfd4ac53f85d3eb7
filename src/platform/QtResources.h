#pragma once

#include "templates/IResources.h"

#include <QString>

/// The program's resources from Qt's resource system: resource `number` of `type` is the file
/// ":/<type>/<number>" (":/XML/181", ":/INI/150").
class CQtResources final : public IResources
{
  public:
    /// `root` replaces ":" as the folder the type folders live in (tests use a plain folder).
    explicit CQtResources(QString root = QStringLiteral(":"));

    std::optional<std::string> GetText(const std::string &type, int number) const override;

    /// The path resource `number` of `type` is read from.
    QString Path(const std::string &type, int number) const;

  private:
    QString m_root;
};
