/*
 * Holds a JACK client open so that the server's shutdown callback can set the atomic m_lost, which
 * the destructor reads to decide whether to close the client.
 */
#include "platform/JackServerWatch.h"

#include <jack/jack.h>

CJackServerWatch::CJackServerWatch(const std::string &clientName)
{
    jack_status_t status{};
    jack_client_t *client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        return;
    }
    // Registered before activation, because JACK takes this callback only on a client that is not
    // yet active.
    jack_on_shutdown(client, &CJackServerWatch::OnShutdown, this);
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        return;
    }
    m_client = client;
}

CJackServerWatch::~CJackServerWatch()
{
    if (m_client != nullptr && !m_lost.load()) {
        jack_client_close(static_cast<jack_client_t *>(m_client));
    }
}

void CJackServerWatch::OnShutdown(void *self)
{
    static_cast<CJackServerWatch *>(self)->m_lost.store(true);
}
