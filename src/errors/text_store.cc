#include "errors/text_store.h"

#include <utility>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"

namespace syllabra {

void TextStore::Take(std::size_t bytes) {
  if (bytes > free()) RaiseError(kOutOfTextStore);
  used_ += bytes;
}

void TextStore::Give(std::size_t bytes) { used_ -= bytes; }

StoredText::StoredText(TextStore& store, std::string value) : store_(&store) {
  Assign(std::move(value));
}

StoredText::~StoredText() {
  if (store_ != nullptr) store_->Give(TextStore::CostOfText(value_.size()));
}

StoredText::StoredText(StoredText&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)), value_(std::move(other.value_)) {}

StoredText& StoredText::operator=(StoredText&& other) noexcept {
  if (this != &other) {
    if (store_ != nullptr) store_->Give(TextStore::CostOfText(value_.size()));
    store_ = std::exchange(other.store_, nullptr);
    std::string(std::move(other.value_)).swap(value_);
  }
  return *this;
}

void StoredText::Assign(std::string value) {
  const std::size_t old_cost = TextStore::CostOfText(value_.size());
  const std::size_t new_cost = TextStore::CostOfText(value.size());
  if (new_cost > old_cost) {
    store_->Take(new_cost - old_cost);
  } else {
    store_->Give(old_cost - new_cost);
  }
  // A swap, not a move: moving a short text into a string keeps that
  // string's old buffer, so a slot would hold the room of the longest line
  // it ever held. The old buffer goes with `value`.
  value_.swap(value);
}

}  // namespace syllabra
