#include "engine/function_tables.h"

namespace tavrimesh {
namespace {

// clang-format off
constexpr TAnglesAndValueRow SinTable[] = {
    {u"-180 0 180 360", u"-pi 0 pi 2*pi", u"-200 0 200 400", u"0"},
    {u"30 150", u"pi/6 5*pi/6", u"100/3 500/3", u"1//2"},
    {u"45 135", u"pi/4 3*pi/4", u"50 150", u"2root2/2"},
    {u"60 120", u"pi/3 2*pi/3", u"200/3 400/3", u"2root3/2"},
    {u"90", u"pi/2", u"100", u"1"},
    {u"-150 -30 210 330", u"-5*pi/6 -pi/6 7*pi/6 11*pi/6", u"-500/3 -100/3 700/3 1100/3", u"-1//2"},
    {u"-135 -45 225 315", u"-3*pi/4 -pi/4 5*pi/4 7*pi/4", u"-150 -50 250 350", u"-2root2/2"},
    {u"-120 -60 240 300", u"-2*pi/3 -pi/3 4*pi/3 5*pi/3", u"-400/3 -200/3 800/3 1000/3", u"-2root3/2"},
    {u"-90 270", u"-pi/2 3*pi/2", u"-100 300", u"-1"},
};

constexpr TAnglesAndValueRow CosTable[] = {
    {u"0 360", u"", u"", u"1"},
    {u"30 -30 330", u"", u"", u"2root3/2"},
    {u"45 -45 315", u"", u"", u"2root2/2"},
    {u"60 -60 300", u"", u"", u"1//2"},
    {u"90 -90 270", u"", u"", u"0"},
    {u"120 -120 240", u"", u"", u"-1//2"},
    {u"135 -135 225", u"", u"", u"-2root2/2"},
    {u"150 -150 210", u"", u"", u"-2root3/2"},
    {u"180 -180", u"", u"", u"-1"},
};
// clang-format on

}  // namespace

const std::array<TFuncAndHerTable, 2> FunctionTables{{
    {ch::Sin, SinTable},
    {ch::Cos, CosTable},
}};

}  // namespace tavrimesh
