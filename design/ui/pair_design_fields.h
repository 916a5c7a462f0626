// The numeric fields of the pair design window: object name, the parameter
// each holds and its label's key, in the order of DesignField.
#pragma once

#include "design/design_fields.h"

namespace kelvora::gui {

struct DesignFieldSpec {
    const char* name;
    DesignField field;
    const char* label;
};
inline constexpr DesignFieldSpec kFields[] = {
    {"LminField", DesignField::Lmin, "LDesignLength"},
    {"LmaxEditField", DesignField::Lmax, "LDesignTo"},
    {"dTMField", DesignField::dTM, "LDesigndTM"},
    {"QminField", DesignField::Qmin, "LDesignQmin"},
    {"PairNumberField", DesignField::Npairs, "LDesignPairs"},
    {"GCclampField", DesignField::GCclamp, "LDesignGCclamp"},
    {"xFminEditField", DesignField::xFmin, "LDesignForward"},
    {"xFmaxEditField", DesignField::xFmax, "LDesignTo"},
    {"xBminEditField", DesignField::xBmin, "LDesignReverse"},
    {"xBmaxEditField", DesignField::xBmax, "LDesignTo"},
    {"LAmpMinField", DesignField::LAmpMin, "LDesignAmplicon"},
    {"LAmpMaxField", DesignField::LAmpMax, "LDesignTo"},
};

} // namespace kelvora::gui
