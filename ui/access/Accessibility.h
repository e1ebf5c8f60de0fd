#pragma once

#include "ui/access/AccessibleElement.h"
#include "ui/node/Modifier.h"

namespace tovrinel::ui {

// Marks the content as one element of the accessibility tree; elements inside it are its
// children there. Layout, drawing and input stay the content's.
class Accessibility : public Modifier {
public:
    Accessibility(View content, AccessibleElement element) : Modifier(std::move(content)), element_(std::move(element)) {}

    const AccessibleElement& element() const { return element_; }

private:
    AccessibleElement element_;
};

} // namespace tovrinel::ui
