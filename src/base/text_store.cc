/*
 * Keeps each text's charge in step with its length; a move hands the charge on, and a null store_
 * marks a text that owes nothing.
 */
#include "base/text_store.h"

#include <utility>

#include "errors/error_numbers.h"
#include "errors/fatal_error.h"

namespace syllabra {

void TextStore::RaiseOutOfRoom() { RaiseError(kOutOfTextStore); }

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
    // The charge comes over with the text, so nothing is taken anew and error 14 cannot arise in
    // this noexcept move.
    store_ = std::exchange(other.store_, nullptr);
    std::string(std::move(other.value_)).swap(value_);
  }
  return *this;
}

void StoredText::AssignCopy(std::string_view value) {
  // Has to precede the copy, because it works out the old cost from the length value_ still has.
  Recharge(value.size());
  value_.assign(value);
}

}  // namespace syllabra
