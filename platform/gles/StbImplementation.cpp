// The translation unit that holds stb_image_write's code; stb_truetype's lives with the engine's
// typeface, which the headless tests measure text with too.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
