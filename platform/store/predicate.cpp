/*
 * Builds predicates as trees of constant nodes and writes them out as format text. Each factory
 * fills a local node, then moves it into a shared pointer to const, so a node isn't changed once a
 * predicate holds it. The text is made by recursion from the root down to the comparisons.
 */
#include "platform/store/predicate.h"

#include "platform/foundation/format.h"

namespace store {

Predicate::Predicate() : node_(std::make_shared<const Node>()) {}

Predicate Predicate::compare(std::string key, Operator op, ns::Value constant) {
    Node node;
    node.kind = Kind::Comparison;
    node.key = std::move(key);
    node.op = op;
    node.constant = std::move(constant);
    return Predicate(std::make_shared<const Node>(std::move(node)));
}

Predicate Predicate::andPredicate(std::vector<Predicate> subpredicates) {
    Node node;
    node.kind = Kind::And;
    node.subpredicates = std::move(subpredicates);
    return Predicate(std::make_shared<const Node>(std::move(node)));
}

Predicate Predicate::orPredicate(std::vector<Predicate> subpredicates) {
    Node node;
    node.kind = Kind::Or;
    node.subpredicates = std::move(subpredicates);
    return Predicate(std::make_shared<const Node>(std::move(node)));
}

Predicate Predicate::notPredicate(Predicate predicate) {
    Node node;
    node.kind = Kind::Not;
    node.subpredicates.push_back(std::move(predicate));
    return Predicate(std::make_shared<const Node>(std::move(node)));
}

const char* operatorSymbol(Predicate::Operator op) {
    switch (op) {
        case Predicate::Operator::Equal: return "==";
        case Predicate::Operator::NotEqual: return "!=";
        case Predicate::Operator::Less: return "<";
        case Predicate::Operator::LessOrEqual: return "<=";
        case Predicate::Operator::Greater: return ">";
        case Predicate::Operator::GreaterOrEqual: return ">=";
    }
    // Reached only by a value outside the enumerators above.
    return "==";
}

std::string Predicate::predicateFormat() const {
    switch (kind()) {
        case Kind::True: return "TRUEPREDICATE";
        case Kind::Comparison: {
            const auto& c = constant();
            // A null constant is written as nil and a string gets quotes, so key name, Equal and
            // Ann give name == "Ann".
            std::string text = c.isNull() ? "nil" : c.isString() ? "\"" + c.stringValue() + "\"" : ns::format("%@", c);
            return key() + " " + operatorSymbol(op()) + " " + text;
        }
        // The front element exists because notPredicate stores exactly one subpredicate.
        case Kind::Not: return "NOT " + subpredicates().front().predicateFormat();
        case Kind::And:
        case Kind::Or: {
            // An empty AND holds for everything and an empty OR for nothing, so each is written as
            // that constant instead of an empty pair of parentheses.
            if (subpredicates().empty()) return kind() == Kind::And ? "TRUEPREDICATE" : "FALSEPREDICATE";
            // Parentheses keep the grouping of nested compounds, as in (a == "x" AND (b == "y" OR
            // c == "z")).
            std::string text = "(";
            for (std::size_t i = 0; i < subpredicates().size(); ++i) {
                if (i) text += kind() == Kind::And ? " AND " : " OR ";
                text += subpredicates()[i].predicateFormat();
            }
            return text + ")";
        }
    }
    return {};
}

}  // namespace store
