/*
 * Turns an RGB raster into a one-page PDF. encodeJpeg compresses the pixels through libjpeg, and a
 * setjmp/longjmp error hook turns any encoder failure into PdfSheetError. makeSheetPdf embeds the
 * JPEG bytes unchanged as a DCTDecode image. It writes the page by hand as five numbered objects,
 * followed by a cross-reference table of their byte offsets. toPoints and number supply the unit
 * conversion and the fixed four-decimal text used for the page geometry.
 */
#include "pdf_sheet.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace velano {
namespace {

// base must stay the first member, because libjpeg hands back a pointer to it and onJpegError
// casts that pointer to the whole manager.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's error_exit, which must not return; it saves the message text and jumps back
// to the setjmp in encodeJpeg.
void onJpegError(j_common_ptr info)
{
    auto *manager = reinterpret_cast<JpegErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

} // namespace

double toPoints(int hundredthsMm)
{
    // An inch holds 2540 hundredths of a millimetre and 72 points, so 21000 (210 mm) gives
    // 595.2756.
    return hundredthsMm * 72.0 / 2540.0;
}

std::string encodeJpeg(const RgbRaster &image, int quality)
{
    // stride is the number of bytes per row and must hold at least three bytes for every pixel.
    if (image.width <= 0 || image.height <= 0 || !image.pixels || image.stride < image.width * 3)
        throw PdfSheetError("empty image");

    // Everything the encoder longjmps over is plain data owned outside this frame.
    jpeg_compress_struct info{};
    JpegErrorManager errors{};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onJpegError;
    // A longjmp from any libjpeg call below lands here with a nonzero value; buffer is released
    // with std::free because jpeg_mem_dest allocated it.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw PdfSheetError(std::string("JPEG encoder: ") + errors.message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are fed one at a time at stride-byte steps, so any padding at the end of a row is
        // skipped.
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels + static_cast<size_t>(info.next_scanline) * image.stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the encoder is destroyed; the buffer itself is freed
    // separately below.
    std::string bytes(reinterpret_cast<const char *>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

std::string makeSheetPdf(const RgbRaster &image, const PagePlacement &placement, int jpegQuality)
{
    // JPEG bytes that the image already carries are embedded as they are; otherwise the raster is
    // encoded at jpegQuality.
    const std::string jpeg = image.jpeg && !image.jpeg->empty() ? *image.jpeg : encodeJpeg(image, jpegQuality);

    // PDF user space starts at the bottom-left; the placement is measured from the top.
    const double bottom = placement.pageHeight - placement.y - placement.height;
    // The cm matrix stretches the image's unit square to width by height points and moves it to x,
    // bottom.
    const std::string content = "q " + number(placement.width) + " 0 0 " + number(placement.height) + " " +
                                number(placement.x) + " " + number(bottom) + " cm /Im0 Do Q\n";

    // Object numbers come from push order (1 catalog, 2 pages, 3 page, 4 content, 5 image), and
    // the references "2 0 R", "3 0 R", "4 0 R" and "5 0 R" depend on that order.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(placement.pageWidth) + " " +
                      number(placement.pageHeight) + "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                      std::to_string(image.height) +
                      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                      std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream");

    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // Each xref entry must be exactly 20 bytes: a ten-digit offset, the generation, the flag,
        // and a space plus newline as its end of line.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    // startxref holds the byte offset of the xref keyword, taken before the table was appended.
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace velano
