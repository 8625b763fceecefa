// Every field of the contact's table through the exchange files: a contact made from the
// table alone comes back byte for byte, so a row added there is carried both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "contacts/fields.h"
#include "exchange/commands.h"
#include "exchange_fixture.h"

namespace {

using corvalin::ContactField;
using corvalin::ContactRecord;
using corvalin::ExchangeFormat;
using corvalin::FieldKind;

// A value the record form could have stored in the field, filling it where it is text.
std::string sampleFor(const ContactField& field) {
  switch (field.kind) {
    case FieldKind::Capitals: return "IL";
    case FieldKind::Zip: return "627011234";
    case FieldKind::Phone: return "2125550199";
    case FieldKind::YesNo: return "Y";
    case FieldKind::Text: break;
  }
  return std::string(field.width - 1, char('a' + int(field.id))) + "z";
}

// The single record `text` imports as.
ContactRecord backFrom(const std::string& text) {
  const corvalin::ImportPlan plan = corvalin::planImport(text);
  EXPECT_EQ(plan.records.size(), 1u) << text;
  EXPECT_EQ(plan.counts.fieldsCut, 0) << text;
  return plan.records.empty() ? corvalin::blankContact() : plan.records[0];
}

bool same(const ContactRecord& a, const ContactRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ExchangeFields, EachFieldAloneComesBackThroughCsv) {
  for (const ContactField& field : corvalin::kContactFields) {
    ContactRecord r = corvalin::blankContact();
    corvalin::setStoredText(r, field, sampleFor(field));
    const std::string csv = corvalin::exportText({r}, ExchangeFormat::Csv);
    EXPECT_TRUE(same(backFrom(csv), r)) << field.csvName << ":\n" << csv;
  }
}

TEST(ExchangeFields, AContactWithEveryFieldComesBackThroughBothFormats) {
  ContactRecord r = corvalin::blankContact();
  for (const ContactField& field : corvalin::kContactFields) corvalin::setStoredText(r, field, sampleFor(field));
  for (const ExchangeFormat format : {ExchangeFormat::Csv, ExchangeFormat::VCard}) {
    const std::string text = corvalin::exportText({r}, format);
    EXPECT_TRUE(same(backFrom(text), r)) << text;
  }
}

}  // namespace
