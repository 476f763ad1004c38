#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QPushButton;

namespace kelo {

// A row of joined buttons of which exactly one is selected. Each option has a value (what
// the caller stores), a label, and an objectName for tests and other code to find it.
class SegmentedChoice : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedChoice(QWidget* parent = nullptr);

    QPushButton* addOption(const QString& value, const QString& label, const QString& objectName);
    void setOptionLabel(const QString& value, const QString& label);
    // Selects the option of `value` without emitting valueChosen; none when unknown.
    void setCurrentValue(const QString& value);
    QString currentValue() const;

Q_SIGNALS:
    // The user picked another option.
    void valueChosen(const QString& value);

private:
    void updateEdges();

    QButtonGroup* group_;
    std::vector<std::pair<QString, QPushButton*>> options_;
};

}  // namespace kelo
