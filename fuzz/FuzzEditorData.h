#pragma once
// The program's own value lists, effect pages and editor template, read once per fuzzing process
// from the source tree, for the targets that read performances as the panels do.

#include "device/CMotifES.h"
#include "templates/IniFile.h"
#include "templates/MemoryResources.h"
#include "templates/XmlDocument.h"

#include <fstream>
#include <sstream>
#include <string>

inline std::string FuzzReadSource(const std::string &relativePath)
{
    std::ifstream file(std::string(CALDERA_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct FuzzEditorData
{
    CIniFile store;
    CXmlDocument document;
};

/// The editor's data, loaded at the first call.
inline FuzzEditorData &FuzzEditor()
{
    static FuzzEditorData *data = [] {
        auto *loaded = new FuzzEditorData;
        loaded->store.LoadText(FuzzReadSource("resources/lists/values.ini"));
        loaded->document.AddTemplate(FuzzReadSource("resources/templates/effects.xml"));
        loaded->document.AddTemplate(FuzzReadSource("resources/templates/editor.xml"));
        return loaded;
    }();
    return *data;
}

/// The device's resources: the program's value lists and effect pages (full), or only the bank
/// and category lists a device needs to start, which is much quicker to load.
inline CMemoryResources FuzzDeviceResources(bool full)
{
    CMemoryResources resources;
    if (full) {
        resources.Add("INI", CMotifES::kValueListResource,
                      FuzzReadSource("resources/lists/values.ini"));
        resources.Add("XML", CMotifES::kEffectPagesResource,
                      FuzzReadSource("resources/templates/effects.xml"));
        return resources;
    }
    resources.Add("INI", CMotifES::kValueListResource,
                  "[VOICES]\nTotal=2\nSize=2\n0=63,0,PRE1\n1=63,8,USER1\n"
                  "[PERFORMANCES]\nTotal=1\nSize=2\n0=63,64,USER\n"
                  "[MASTERS]\nTotal=1\nSize=2\n0=127,127,MASTER\n"
                  "[CATEGORIES]\nTotal=3\nSize=1\n0=0,--\n1=1,Piano\n2=2,Keyboard\n");
    resources.Add("XML", CMotifES::kEffectPagesResource, "<page name=\"fx\"/>");
    return resources;
}
