// "%lf" of a double in integer arithmetic: scaled by 10^6, rounded half-even.
#include "calculator/six_decimals.hpp"

namespace screenmem {

std::size_t format_six_decimals(double value, char* text)
{
    printed_figure figure = format_figure(value);
    write_figure(figure, text);
    return figure.size;
}

} // namespace screenmem
