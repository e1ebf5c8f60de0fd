/*
 * Reads a built view tree back so tests can ask which layers it has: a depth-first search finds
 * the first layered stack, and each of its three children counts as present unless it is an
 * EmptyView. Renders go out as PNG files in a subdirectory of the test temporary directory.
 */
#include "tests/views/Island.h"

#include "ui/node/EmptyView.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tovrinel::test {

namespace {
const ui::LayoutNode* findStack(const ui::LayoutNode& node)
{
    if (dynamic_cast<const ui::LayeredStack*>(node.view))
        return &node;
    for (const ui::LayoutNode& child : node.children) {
        if (const auto* found = findStack(child))
            return found;
    }
    return nullptr;
}
} // namespace

std::array<bool, 3> layersPresent(const ui::ViewTree& tree)
{
    const ui::LayoutNode* stack = findStack(tree.root());
    std::array<bool, 3> present {};
    // The failure is non-fatal, so the caller carries on with three false values.
    if (!stack || stack->children.size() != 3) {
        ADD_FAILURE() << "the root is not a stack of three layers";
        return present;
    }
    for (size_t i = 0; i < 3; ++i)
        present[i] = !dynamic_cast<const ui::EmptyView*>(stack->children[i].view);
    return present;
}

QString saveRender(const QImage& image, const QString& name)
{
    const QString dir = QString::fromStdString(::testing::TempDir()) + "tovrinel-renders";
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    image.save(path);
    return path;
}

} // namespace tovrinel::test
