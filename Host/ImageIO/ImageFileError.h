#pragma once

#include <stdexcept>
#include <string>

namespace ImageIO {

// The one error of the image-file layer: a single line naming the file and the problem,
// for example "photo.tif: truncated file (read error on strip 3)".
class ImageFileError : public std::runtime_error {
 public:
  ImageFileError(const std::string& path, const std::string& problem)
      : std::runtime_error(path + ": " + problem), path_(path), problem_(problem) {}

  const std::string& Path() const { return path_; }
  const std::string& Problem() const { return problem_; }

 private:
  std::string path_;
  std::string problem_;
};

}  // namespace ImageIO
