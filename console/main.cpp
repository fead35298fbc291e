// screenmem: how much display memory one screen takes. Arguments are
// ignored; the whole program is its dialogue.
#include "calculator/dialogue.hpp"
#include "console/console.hpp"

int main()
{
    console_open();
    int status = run_dialogue(console_keyboard());
    return console_close(status);
}
