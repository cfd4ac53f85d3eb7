#include "device/CPerformanceCommands.h"

#include "device/CMotifES.h"

CPerformanceCommands::CPerformanceCommands(CMotifES &device, ITimerService &timers,
                                           IPerformanceCommandsHost &host)
    : m_device(device), m_timers(timers), m_host(host)
{}

CPerformanceCommands::~CPerformanceCommands()
{
    *m_alive = false;
    m_timers.StopTimer(*this, kAnswerTimerId);
}

void CPerformanceCommands::CopyPart(int)
{}
void CPerformanceCommands::SwapPart(int)
{}
void CPerformanceCommands::PastePart(int)
{}
void CPerformanceCommands::CopyBlock(ClipBlock)
{}
void CPerformanceCommands::PasteBlock(ClipBlock)
{}
bool CPerformanceCommands::HasClip(ClipBlock) const
{
    return false;
}
const CMotifES_Buffer *CPerformanceCommands::GetClip(ClipBlock) const
{
    return nullptr;
}
bool CPerformanceCommands::SaveToFile(const std::string &)
{
    return false;
}
int CPerformanceCommands::LoadFromFile(const std::string &)
{
    return 0;
}
void CPerformanceCommands::Store(const Patch &, const std::string &)
{}
std::string CPerformanceCommands::StoreQuestion(const Patch &) const
{
    return {};
}
bool CPerformanceCommands::Initialize()
{
    return false;
}
bool CPerformanceCommands::CaptureVoiceBackup()
{
    return false;
}
void CPerformanceCommands::OnReceive(const CMidiBuffer &)
{}
void CPerformanceCommands::CancelPending()
{}
std::string CPerformanceCommands::ProposedFileName(const std::string &)
{
    return {};
}
std::string CPerformanceCommands::SysexMessageClipText(const std::string &)
{
    return {};
}
std::string CPerformanceCommands::OutcomeText(PendingOperation, CommandOutcome)
{
    return {};
}
std::string CPerformanceCommands::OutcomeTitle(PendingOperation)
{
    return {};
}
void CPerformanceCommands::OnTimer(int)
{}
void CPerformanceCommands::Cancel()
{}
