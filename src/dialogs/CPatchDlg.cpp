#include "dialogs/CPatchDlg.h"

class CPatchDlg::Impl
{
  public:
    explicit Impl(int initial) : selection(initial) {}
    int selection = -1;
};

CPatchDlg::CPatchDlg(CMidiDevice &, IPatchPreview *, const BankVector &, int selection,
                     QWidget *parent)
    : QDialog(parent), m_impl(std::make_unique<Impl>(selection))
{}

CPatchDlg::CPatchDlg(CMidiDevice &, const MidiValueVector &, int index, const std::string &,
                     QWidget *parent)
    : QDialog(parent), m_impl(std::make_unique<Impl>(index))
{}

CPatchDlg::~CPatchDlg() = default;

int CPatchDlg::Selection() const
{
    return m_impl->selection;
}
