/*
 * Fixes the widget kind to EWK_TAG and keeps the tag size in the m_rec record.
 */
#include "share/qzTagWidget.h"

#include "share/qzLibraryCore.h"

qzTagWidget::qzTagWidget(const std::shared_ptr<qzLibraryCore>& core) : qzWidget(core, EWK_TAG)
{
}

int qzTagWidget::getTagSize() { return readField(m_rec.tagSize); }
void qzTagWidget::setTagSize(int size) { writeField(m_rec.tagSize, size); }
