#include "sim/CVirtualMotifESService.h"

CVirtualMotifESService::CVirtualMotifESService(const SimOptions &options, SimDelivery delivery)
    : m_host(options, delivery, [this](std::span<const std::uint8_t> message) {
          return m_service.Emit(kVirtualMotifESPortName, message);
      })
{
    m_service.AddPortPair(kVirtualMotifESPortName, &m_host);
}

CVirtualMotifESService::~CVirtualMotifESService()
{
    m_host.Stop();
}
