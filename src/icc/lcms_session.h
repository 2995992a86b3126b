// The library's own Little CMS context, with the 'vcgt' type registered in it
// and nowhere else, so a host's own Little CMS use keeps the built-in reader.
#pragma once

#include <lcms2.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ambrel {

struct LcmsMessage {
    uint32_t code;
    std::string text;
};

// What the context's callbacks see of the read in progress.
struct LcmsReadState {
    const uint8_t* bytes = nullptr;  // the whole profile, as handed to Little CMS
    size_t size = 0;
    std::vector<LcmsMessage> messages;
};

// Exclusive use of the private context for one profile read. The context has
// no locking of its own, so one session at a time holds it.
class LcmsSession {
public:
    LcmsSession(const uint8_t* bytes, size_t size);
    ~LcmsSession();
    LcmsSession(const LcmsSession&) = delete;
    LcmsSession& operator=(const LcmsSession&) = delete;

    // Null when the context could not be created; never fall back to the
    // global context then.
    cmsContext Context() const { return m_context; }
    const std::vector<LcmsMessage>& Messages() const { return m_state->messages; }
    void ClearMessages() { m_state->messages.clear(); }

private:
    std::unique_lock<std::mutex> m_lock;
    cmsContext m_context;
    LcmsReadState* m_state;
};

}  // namespace ambrel
