#pragma once
// HTML the application holds itself (a bundle template), reduced to what a label can show: its text in
// paragraphs and its links. Scripts, styles and comments are dropped unread; nothing in it ever runs.

#include <string>
#include <vector>

namespace ui {

struct HTMLLink {
    std::string title;
    std::string href;
};

struct HTMLText {
    // Paragraphs joined by newlines; runs of white space within a paragraph become one space.
    std::string text;
    std::vector<HTMLLink> links;
};

HTMLText htmlText(const std::string& html);

}  // namespace ui
