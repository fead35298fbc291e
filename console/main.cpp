// screenmem: how much display memory one screen takes. Arguments are
// ignored; the whole program is its dialogue.
#include "calculator/dialogue.hpp"
#include "console/console.hpp"

namespace {

// The version, for strings(1) to tell a renamed program apart; the
// dialogue takes no arguments.
[[gnu::used]] constexpr char version_string[] = "screenmem " SCREENMEM_VERSION;

// In static storage, off the stack, which then has room to spare; at file
// scope, so that no guard of a local static (and no C++ library) is
// needed to set it up.
screenmem::console_session session;

} // namespace

int main()
{
    screenmem::console_open(session);
    int status = screenmem::run_dialogue(screenmem::console_port_of(session));
    return screenmem::console_close(session, status);
}
