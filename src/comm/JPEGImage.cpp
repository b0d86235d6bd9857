#include "comm/JPEGImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace stelvane {
namespace {

// libjpeg ends a failed call by calling error_exit, whose default ends the process. Ours jumps
// back to the guarded step instead. Each guarded step below holds only plain C state, so the
// jump skips no destructor; the C++ objects live in the callers.

// libjpeg's error manager plus the way back and the formatted message.
struct ErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpBack(j_common_ptr Info) {
  auto* Errors = reinterpret_cast<ErrorManager*>(Info->err);
  Errors->Base.format_message(Info, Errors->Message);
  std::longjmp(Errors->Jump, 1);
}

// libjpeg only warns about truncated or corrupt data and pads the picture with grey; we refuse it.
void warningsAreErrors(j_common_ptr Info, int Level) {
  if (Level < 0)
    jumpBack(Info);
}

void installErrorManager(jpeg_error_mgr*& Slot, ErrorManager& Errors) {
  Slot = jpeg_std_error(&Errors.Base);
  Errors.Base.error_exit = jumpBack;
  Errors.Base.emit_message = warningsAreErrors;
}

struct Decoder {
  jpeg_decompress_struct Info;
  ErrorManager Errors;
};

bool readHeader(Decoder& D, const std::uint8_t* Data, std::size_t Size) {
  if (setjmp(D.Errors.Jump))
    return false;
  jpeg_create_decompress(&D.Info);
  jpeg_mem_src(&D.Info, Data, static_cast<unsigned long>(Size));
  jpeg_read_header(&D.Info, TRUE);
  D.Info.out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(&D.Info);
  return true;
}

bool readPixels(Decoder& D, TColor* Pixels) {
  if (setjmp(D.Errors.Jump))
    return false;
  jpeg_start_decompress(&D.Info);
  const JDIMENSION Width = D.Info.output_width;
  JSAMPARRAY Row =
      D.Info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&D.Info), JPOOL_IMAGE, Width * 3, 1);
  while (D.Info.output_scanline < D.Info.output_height) {
    TColor* Out = Pixels + std::size_t(D.Info.output_scanline) * Width;
    if (jpeg_read_scanlines(&D.Info, Row, 1) != 1)
      ERREXIT(&D.Info, JERR_INPUT_EOF);
    for (JDIMENSION X = 0; X < Width; ++X)
      Out[X] = RGB(Row[0][3 * X], Row[0][3 * X + 1], Row[0][3 * X + 2]);
  }
  jpeg_finish_decompress(&D.Info);
  return true;
}

// A destination that grows one malloc'd buffer, so whatever state a jump leaves, the caller
// frees exactly that buffer.
struct GrowingDestination {
  jpeg_destination_mgr Base;
  JOCTET* Buffer;
  std::size_t Capacity;
};

GrowingDestination& destinationOf(j_compress_ptr Info) {
  return *reinterpret_cast<GrowingDestination*>(Info->dest);
}

void startDestination(j_compress_ptr Info) {
  auto& Dest = destinationOf(Info);
  Dest.Base.next_output_byte = Dest.Buffer;
  Dest.Base.free_in_buffer = Dest.Capacity;
}

// Called with the whole buffer full.
boolean growDestination(j_compress_ptr Info) {
  auto& Dest = destinationOf(Info);
  auto* Grown = static_cast<JOCTET*>(std::realloc(Dest.Buffer, Dest.Capacity * 2));
  if (!Grown)
    ERREXIT(Info, JERR_OUT_OF_MEMORY);
  Dest.Buffer = Grown;
  Dest.Base.next_output_byte = Grown + Dest.Capacity;
  Dest.Base.free_in_buffer = Dest.Capacity;
  Dest.Capacity *= 2;
  return TRUE;
}

void endDestination(j_compress_ptr) {}

struct Encoder {
  jpeg_compress_struct Info;
  ErrorManager Errors;
  GrowingDestination Destination;
};

bool compress(Encoder& E, const TBitmap& Picture, int Quality) {
  if (setjmp(E.Errors.Jump))
    return false;
  jpeg_create_compress(&E.Info);
  E.Info.dest = &E.Destination.Base;
  E.Info.image_width = JDIMENSION(Picture.Width());
  E.Info.image_height = JDIMENSION(Picture.Height());
  E.Info.input_components = 3;
  E.Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&E.Info);
  jpeg_set_quality(&E.Info, Quality, TRUE);
  jpeg_start_compress(&E.Info, TRUE);
  const JDIMENSION Width = E.Info.image_width;
  JSAMPARRAY Row =
      E.Info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&E.Info), JPOOL_IMAGE, Width * 3, 1);
  while (E.Info.next_scanline < E.Info.image_height) {
    const TColor* In = Picture.ScanLine(int(E.Info.next_scanline));
    for (JDIMENSION X = 0; X < Width; ++X) {
      Row[0][3 * X] = JSAMPLE((In[X] >> 16) & 0xFF);
      Row[0][3 * X + 1] = JSAMPLE((In[X] >> 8) & 0xFF);
      Row[0][3 * X + 2] = JSAMPLE(In[X] & 0xFF);
    }
    jpeg_write_scanlines(&E.Info, Row, 1);
  }
  jpeg_finish_compress(&E.Info);
  return true;
}

constexpr std::size_t InitialOutputSize = 16 * 1024;

std::string sizeText(std::int64_t Width, std::int64_t Height) {
  return std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
}

void checkPixelCount(const char* Context, std::int64_t Width, std::int64_t Height) {
  if (Width * Height > TJPEGImage::MaxPixels)
    throw EJPEGError(std::string(Context) + sizeText(Width, Height) + " exceed the limit of " +
                     std::to_string(TJPEGImage::MaxPixels));
}

} // namespace

TJPEGImage TJPEGImage::FromData(std::vector<std::uint8_t> Data) {
  Decoder D{};
  installErrorManager(D.Info.err, D.Errors);
  struct Guard {
    Decoder& D;
    ~Guard() { jpeg_destroy_decompress(&D.Info); }
  } Cleanup{D};

  if (!readHeader(D, Data.data(), Data.size()))
    throw EJPEGError(std::string("Invalid JPEG data: ") + D.Errors.Message);
  checkPixelCount("Invalid JPEG data: ", D.Info.output_width, D.Info.output_height);
  TBitmap Picture(int(D.Info.output_width), int(D.Info.output_height));
  if (!readPixels(D, Picture.Data()))
    throw EJPEGError(std::string("Invalid JPEG data: ") + D.Errors.Message);
  return TJPEGImage(std::move(Data), std::move(Picture));
}

TJPEGImage TJPEGImage::FromBitmap(const TBitmap& Picture, int Quality) {
  if (Picture.Width() == 0 || Picture.Height() == 0)
    throw EJPEGError("Cannot encode an empty picture as JPEG");
  if (Picture.Width() > JPEG_MAX_DIMENSION || Picture.Height() > JPEG_MAX_DIMENSION)
    throw EJPEGError("Cannot encode " + sizeText(Picture.Width(), Picture.Height()) + " as JPEG");
  checkPixelCount("Cannot encode as JPEG: ", Picture.Width(), Picture.Height());

  Encoder E{};
  installErrorManager(E.Info.err, E.Errors);
  E.Destination.Base = {nullptr, 0, startDestination, growDestination, endDestination};
  E.Destination.Buffer = static_cast<JOCTET*>(std::malloc(InitialOutputSize));
  E.Destination.Capacity = InitialOutputSize;
  struct Guard {
    Encoder& E;
    ~Guard() {
      jpeg_destroy_compress(&E.Info);
      std::free(E.Destination.Buffer);
    }
  } Cleanup{E};

  if (!E.Destination.Buffer)
    throw std::bad_alloc();
  if (!compress(E, Picture, std::clamp(Quality, 1, 100)))
    throw EJPEGError(std::string("Cannot encode as JPEG: ") + E.Errors.Message);
  const std::size_t Used = E.Destination.Capacity - E.Destination.Base.free_in_buffer;
  std::vector<std::uint8_t> Data(E.Destination.Buffer, E.Destination.Buffer + Used);
  return FromData(std::move(Data));
}

} // namespace stelvane
