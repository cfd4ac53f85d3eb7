// Listing a whole performance as caldera-cli dump does: the program's own templates and value
// lists, the neutral performance offered to every value control and effect page.
#ifdef CALDERA_HAVE_PLATFORM
#include "BenchCase.h"
#include "binding/PerformanceDump.h"
#include "device/CMotifES_Buffer.h"
#include "device/PerformanceInit.h"
#include "midi/MidiBufferVector.h"
#include "platform/QtResources.h"
#include "templates/IniFile.h"
#include "templates/XmlDocument.h"

#include <memory>

static void RegisterDumpResources()
{
    Q_INIT_RESOURCE(caldera);
}

namespace {

/// The editor's data and the messages, built once; the dump itself is timed.
struct DumpInput
{
    CIniFile store;
    CXmlDocument document;
    MidiBufferVector messages;
};

const BenchRegistration kDumpPerformance{
    {"dump the neutral performance with the editor's templates", [] {
         RegisterDumpResources();
         auto input = std::make_shared<DumpInput>();
         const CQtResources resources;
         input->store.LoadResource(resources, 150);
         input->document.AddTemplateResource(resources, 174);
         input->document.AddTemplateResource(resources, 181);
         input->messages.FromHexText(BuildInitialPerformanceText({}), CMotifESBufferFactory());
         return std::function<void()>([input] {
             const std::vector<DumpParameter> parameters =
                 DumpPerformance(input->document, input->store, input->messages);
             BenchKeep(&parameters);
         });
     }}};

} // namespace
#endif
