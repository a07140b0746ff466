// Small PDF files written on the spot for the tests of the PDF library and the PDF import: pages of any
// size and turn, with a few stave lines drawn on them, in the plainest form a PDF reader takes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace pdf_test {

struct PageSpec {
    double width = 595;  // points
    double height = 842;
    int rotate = 0;  // degrees, a multiple of 90
    std::string content;
};

// Five lines 7 points apart with a note head, for each of count staves, from the top of an A4 page.
inline std::string Staves(int count) {
    std::string text = "0 g\n";
    for (int k = 0; k < count; ++k) {
        const int top = 760 - k * 90;
        for (int line = 0; line < 5; ++line) {
            text += "60 " + std::to_string(top - line * 7) + " 475 0.8 re f\n";
        }
        text += "120 " + std::to_string(top - 17) + " 8 6 re f\n";
    }
    return text;
}

inline std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

inline std::string MinimalPdf(const std::vector<PageSpec>& pages) {
    std::vector<std::string> objects(2);
    std::string kids;
    for (const PageSpec& page : pages) {
        objects.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" +
                          page.content + "\nendstream");
        const size_t contents = objects.size();
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.width) + " " +
                          Number(page.height) + "] /Rotate " + std::to_string(page.rotate) + " /Contents " +
                          std::to_string(contents) + " 0 R /Resources << >> >>");
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace pdf_test
