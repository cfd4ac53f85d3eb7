#pragma once

#include "../core/BindingFakes.h"
#include "panels/CPanel.h"
#include "templates/IniFile.h"
#include "templates/TextFile.h"
#include "templates/XmlDocument.h"

#include <memory>
#include <string>

/// The program's own templates and value lists, loaded the way the device loads them: the editor
/// template and the effect pages merged into one document.
struct ShippedTemplates
{
    CXmlDocument document;
    CIniFile valueLists;

    ShippedTemplates()
    {
        const std::string root = CALDERA_SOURCE_DIR "/resources/";
        document.AddTemplate(ReadText(root + "templates/editor.xml"));
        document.AddTemplate(ReadText(root + "templates/effects.xml"));
        valueLists.LoadFile(root + "lists/values.ini");
    }

    static std::string ReadText(const std::string &path)
    {
        const auto bytes = ReadFileBytes(path);
        return bytes.value_or(std::string());
    }
};

/// A recording device and the services a panel takes from it.
struct FakeDevice
{
    CBindingLog log;
    CFakeSink sink{log};
    std::vector<std::string> hexSent;

    PanelServices Services(CXmlDocument *document, const CIniFile *valueLists)
    {
        PanelServices services;
        services.sink = &sink;
        services.document = document;
        services.valueLists = valueLists;
        services.sendHex = [this](const std::string &hex) { hexSent.push_back(hex); };
        return services;
    }
};
