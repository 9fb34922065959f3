// bots/Gender.h: the gender of a character model: 0 male, 1 female (as in the identity table).
#pragma once

#include "engine/scene.h"

class Gender final : public engine::Component {
public:
    int gender = 0;
    void Fields(engine::FieldWriter& out) const override { out.Field("gender", gender); }
};
