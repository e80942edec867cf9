#pragma once

#include <QString>

#include <stdexcept>

class FolderSwapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes a folder take another folder's place by renames only: the target keeps
// its former contents on every failure (unless even moving them back fails).
namespace FolderSwap {

// Throws FolderSwapError. On success the source is gone and the target holds its contents.
void replace(const QString& target, const QString& source);

}  // namespace FolderSwap
