// Conversions between the text the host shows (in the ANSI code page) and the mail's character
// set, for the only set that the host shows converted: ISO-2022-JP.
#pragma once

#include <string>

// Before a job: the shown text in the mail's set. An empty set name stands for ISO-2022-JP on
// a Japanese system (ANSI code page 932), where that is what the host writes.
std::string ToMailCharset(std::string text, const std::string& charset);
// Whether ToMailCharset converts a text in that set at all.
bool ConvertsToMailCharset(const std::string& charset);
// After a job on the current mail: the mail's text as the host shows it, converted only when the
// set is ISO-2022-JP.
std::string FromMailCharset(std::string text, const std::string& charset);
// After a job in a composer, given the set that the text was converted with before the job: the
// exact inverse of ToMailCharset, so that the composer shows its text as it did.
std::string FromComposerCharset(std::string text, const std::string& charset);
