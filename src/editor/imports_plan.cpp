// Turning the import browser's selection into new library themes: names, plans and the summary.

#include <algorithm>
#include <tuple>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/text.hpp"
#include "editor/imports.hpp"

namespace tintra::editor::import {

namespace {

constexpr std::size_t SLUG_LIMIT = 62;  // leaves room for a "-2" suffix within the name limit
constexpr std::size_t NAME_LIMIT = 64;

std::string display_name(const ImportState& state, const EntryKey& key) {
  const auto it = state.names.find(key);
  return it == state.names.end() ? std::string() : it->second;
}

// The selection in plan order: source, then display name in lower case, then as given.
std::vector<EntryKey> plan_order(const ImportState& state) {
  using SortKey = std::tuple<std::string, std::string, std::string>;
  std::vector<std::pair<SortKey, EntryKey>> keyed;
  for (const EntryKey& key : state.selected) {
    std::string name = display_name(state, key);
    keyed.push_back({{key.first, core::text::to_lower(name), name}, key});
  }
  std::ranges::sort(keyed, {}, &std::pair<SortKey, EntryKey>::first);
  std::vector<EntryKey> order;
  for (auto& [sort_key, key] : keyed)
    order.push_back(std::move(key));
  return order;
}

std::string summary(const std::vector<std::string>& imported,
                    const std::vector<std::string>& clashes, bool noted) {
  if (!imported.empty()) {
    std::string status = fmt::format("imported {} theme{}: {}", imported.size(),
                                     imported.size() == 1 ? "" : "s", fmt::join(imported, ", "));
    for (const std::string& clash : clashes)
      status += "; " + clash;
    return status;
  }
  if (clashes.size() == 1) return clashes.front();
  if (clashes.size() > 1) return fmt::format("{} themes already in library", clashes.size());
  if (noted) return "nothing imported - see session notes";
  return "";
}

}  // namespace

std::string slugify(std::string_view name) {
  std::string slug;
  bool dash = false;  // the last character appended was a run's "-"
  for (const char32_t cp : core::text::decode(core::text::to_lower(name))) {
    if (cp < 0x80 && core::text::is_ascii_alnum(static_cast<char>(cp))) {
      slug += static_cast<char>(cp);
      dash = false;
    } else if (!slug.empty() && !dash) {
      slug += '-';
      dash = true;
    }
  }
  if (slug.size() > SLUG_LIMIT) slug.resize(SLUG_LIMIT);
  return slug;
}

std::string unique_slug(std::string_view slug, std::set<std::string>& taken) {
  const std::string base =
      slug.empty() ? std::string("theme") : std::string(core::text::take_chars(slug, NAME_LIMIT));
  std::string candidate = base;
  for (std::size_t n = 2; taken.contains(core::text::to_lower(candidate)); ++n) {
    const std::string suffix = fmt::format("-{}", n);
    candidate = std::string(core::text::take_chars(base, NAME_LIMIT - suffix.size())) + suffix;
  }
  taken.insert(core::text::to_lower(candidate));
  return candidate;
}

std::vector<std::string> batch_unique(const std::vector<std::string>& slugs) {
  std::set<std::string> taken;
  std::vector<std::string> unique;
  for (const std::string& slug : slugs)
    unique.push_back(unique_slug(slug, taken));
  return unique;
}

PlanResult plan_confirm(ImportState& state, const std::vector<std::string>& existing) {
  std::set<std::string> library_names;
  for (const std::string& name : existing)
    library_names.insert(core::text::to_lower(name));
  PlanResult result;
  if (state.selected.empty()) {
    state.message = "nothing selected";
    return result;
  }
  std::vector<EntryKey> kept;
  std::vector<std::string> slugs;
  for (EntryKey& key : plan_order(state)) {
    std::string slug = slugify(display_name(state, key));
    if (slug.empty()) {
      result.notes.push_back(
          fmt::format("{}: invalid theme name, skipped", display_name(state, key)));
      continue;
    }
    kept.push_back(std::move(key));
    slugs.push_back(std::move(slug));
  }
  const std::vector<std::string> names = batch_unique(slugs);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const EntryKey& key = kept[i];
    if (library_names.contains(core::text::to_lower(names[i]))) {
      result.clashes.push_back(fmt::format("already in library: {}", names[i]));
      continue;
    }
    preview_slots(state, key);
    const auto cached = state.previews.find(key);
    if (cached == state.previews.end() || !cached->second) {
      result.notes.push_back(
          fmt::format("{}: no colours found, skipped", display_name(state, key)));
      continue;
    }
    const std::string format = state.library ? state.library->format_of(key.first) : key.first;
    const auto locator = state.locators.find(key);
    const std::string origin = fmt::format(
        "{}:{}", format, locator == state.locators.end() ? std::string() : locator->second);
    result.plans.push_back({key, names[i], *cached->second, origin});
  }
  return result;
}

ImportOutcome confirm_import(ImportState& state, const std::vector<std::string>& existing,
                             seams::ImportWriter& writer) {
  PlanResult plan = plan_confirm(state, existing);
  ImportOutcome outcome;
  std::vector<std::string> failures;
  for (const ImportPlan& theme : plan.plans) {
    const std::optional<std::string> error =
        writer ? writer(theme.name, theme.slots, theme.origin) : std::nullopt;
    if (error) {
      failures.push_back(fmt::format("{}: {}", theme.name, *error));
    } else {
      outcome.imported.push_back(theme.name);
    }
  }
  outcome.notes = std::move(plan.notes);
  outcome.notes.insert(outcome.notes.end(), failures.begin(), failures.end());
  outcome.status = summary(outcome.imported, plan.clashes, !outcome.notes.empty());
  return outcome;
}

}  // namespace tintra::editor::import
