// screenmem: how much display memory one screen takes. Arguments are
// ignored; the whole program is its dialogue.
#include "calculator/dialogue.hpp"
#include "console/console.hpp"

int main()
{
    // Its buffers are kept off the stack, which then has room to spare.
    static screenmem::console_session session;
    screenmem::console_open(session);
    int status = screenmem::run_dialogue(screenmem::console_port_of(session));
    return screenmem::console_close(session, status);
}
