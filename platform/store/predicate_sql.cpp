/*
 * Turns a predicate tree into an SQL condition with bound constants, and evaluates the same tree
 * on values in memory. Both walks pass each constant through columnValue with the attribute's
 * type, so they compare the same column form. The SQL walk also validates: an unknown key or a
 * constant that cannot be converted gives an error there, while the in-memory walk has no way to
 * report one. A predicate therefore goes through predicateSql before evaluatePredicate relies on
 * it.
 */
#include "platform/store/predicate_sql.h"

#include "platform/store/sqlite_database.h"
#include "platform/store/store_errors.h"

namespace store::detail {

const AttributeDescription* comparableAttribute(const EntityDescription& entity, const std::string& key,
                                                ns::ErrorPtr* error) {
    auto attribute = entity.attributeNamed(key);
    // A transformable column holds archive bytes, whose order says nothing about the value, so it
    // is refused like an unknown key.
    if (!attribute || attribute->type == AttributeType::Transformable) {
        fail(error, storeError(NSPersistentStoreOperationError,
                               "The key " + key + " is not a comparable attribute of " + entity.name() + "."));
        return nullptr;
    }
    return attribute;
}

// Placeholders are anonymous, so SQLite numbers them by position; the recursion must append
// constants in the order it writes the text. For a == 1 AND NOT b < 2 the result is ("a" IS ? AND
// NOT (IFNULL("b" < ?, 0))) with the parameters 1, 2. After a failure the parameters may already
// hold constants of earlier subpredicates, so the caller must drop them.
std::optional<std::string> predicateSql(const Predicate& predicate, const EntityDescription& entity,
                                        std::vector<SqlValue>& parameters, ns::ErrorPtr* error) {
    using Kind = Predicate::Kind;
    switch (predicate.kind()) {
        case Kind::True: return std::string("1");
        case Kind::Not: {
            auto inner = predicateSql(predicate.subpredicates().front(), entity, parameters, error);
            if (!inner) return std::nullopt;
            return "NOT (" + *inner + ")";
        }
        case Kind::And:
        case Kind::Or: {
            // Empty parentheses are not valid SQL, so an empty list becomes the constant that the
            // loops of evaluatePredicate also arrive at.
            if (predicate.subpredicates().empty()) return std::string(predicate.kind() == Kind::And ? "1" : "0");
            std::string sql = "(";
            for (std::size_t i = 0; i < predicate.subpredicates().size(); ++i) {
                auto inner = predicateSql(predicate.subpredicates()[i], entity, parameters, error);
                if (!inner) return std::nullopt;
                if (i) sql += predicate.kind() == Kind::And ? " AND " : " OR ";
                sql += *inner;
            }
            return sql + ")";
        }
        case Kind::Comparison: {
            auto attribute = comparableAttribute(entity, predicate.key(), error);
            if (!attribute) return std::nullopt;
            auto constant = columnValue(*attribute, predicate.constant(), error);
            if (!constant) return std::nullopt;
            parameters.push_back(std::move(*constant));
            auto column = quoted(attribute->name);
            switch (predicate.op()) {
                // IS compares NULL as a value: for a NULL column and a nil constant it gives 1,
                // where = would give NULL and the row would be left out.
                case Predicate::Operator::Equal: return column + " IS ?";
                case Predicate::Operator::NotEqual: return column + " IS NOT ?";
                // Never NULL, so that NOT of a comparison with nil agrees with the evaluation in memory.
                case Predicate::Operator::Less: return "IFNULL(" + column + " < ?, 0)";
                case Predicate::Operator::LessOrEqual: return "IFNULL(" + column + " <= ?, 0)";
                case Predicate::Operator::Greater: return "IFNULL(" + column + " > ?, 0)";
                case Predicate::Operator::GreaterOrEqual: return "IFNULL(" + column + " >= ?, 0)";
            }
        }
    }
    return std::nullopt;
}

// Answers false for a key or constant it cannot use, which an enclosing NOT would turn into true;
// this is why the predicate must have been accepted first.
bool evaluatePredicate(const Predicate& predicate, const EntityDescription& entity,
                       const std::function<SqlValue(const AttributeDescription&)>& valueOf) {
    using Kind = Predicate::Kind;
    switch (predicate.kind()) {
        case Kind::True: return true;
        case Kind::Not: return !evaluatePredicate(predicate.subpredicates().front(), entity, valueOf);
        case Kind::And:
            for (const auto& sub : predicate.subpredicates())
                if (!evaluatePredicate(sub, entity, valueOf)) return false;
            return true;
        case Kind::Or:
            for (const auto& sub : predicate.subpredicates())
                if (evaluatePredicate(sub, entity, valueOf)) return true;
            return false;
        case Kind::Comparison: {
            auto attribute = entity.attributeNamed(predicate.key());
            if (!attribute) return false;
            auto constant = columnValue(*attribute, predicate.constant(), nullptr);
            if (!constant) return false;
            auto value = valueOf(*attribute);
            int order = compareSqlValues(value, *constant);
            // NULL ranks below everything in compareSqlValues, so nil < 5 has order -1 and nil <=
            // nil has order 0; without this check both would hold here but not in SQL.
            bool eitherNull = value.index() == 0 || constant->index() == 0;
            switch (predicate.op()) {
                case Predicate::Operator::Equal: return order == 0;
                case Predicate::Operator::NotEqual: return order != 0;
                case Predicate::Operator::Less: return !eitherNull && order < 0;
                case Predicate::Operator::LessOrEqual: return !eitherNull && order <= 0;
                case Predicate::Operator::Greater: return !eitherNull && order > 0;
                case Predicate::Operator::GreaterOrEqual: return !eitherNull && order >= 0;
            }
        }
    }
    return false;
}

}  // namespace store::detail
